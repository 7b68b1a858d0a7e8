import type { Theme } from "./store";

// The glyphs of the theme buttons: a sun, a moon and a monitor.
export function ThemeGlyph({ theme }: { theme: Theme }) {
  return (
    <svg class="theme-glyph" viewBox="0 0 24 24" width="16" height="16" aria-hidden="true" focusable="false">
      {theme === "light" && (
        <>
          <circle cx="12" cy="12" r="4" />
          <path d="M12 2v2M12 20v2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M2 12h2M20 12h2M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4" />
        </>
      )}
      {theme === "dark" && <path d="M20 14.5A8 8 0 1 1 9.5 4a6.5 6.5 0 0 0 10.5 10.5z" />}
      {theme === "system" && (
        <>
          <rect x="3" y="4" width="18" height="12" rx="2" />
          <path d="M8 20h8M12 16v4" />
        </>
      )}
    </svg>
  );
}
