// The "phoneNotes" store as the host serves it: the notes sent from the
// user's phone that wait for an answer on the product tab.

export interface PhoneNote {
  id: string;
  text: string;
}

export interface PhoneNotesState {
  notes: PhoneNote[];
}

export const phoneNotesDefaults: PhoneNotesState = { notes: [] };
