// The version of the usage policy the user must have accepted to build.
export const currentPolicyVersion = "2026-06-04";
