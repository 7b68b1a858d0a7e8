import { render } from "preact";
import "./bridge/bridge";
import { AppRoot } from "./foundation/AppRoot";
import { CrashBoundary } from "./foundation/CrashBoundary";
import "./foundation/fonts.css";
import "./foundation/tokens.css";
import "./foundation/shell.css";

const root = document.getElementById("root");
if (!root) throw new Error("Root element not found");
render(
  <CrashBoundary>
    <AppRoot />
  </CrashBoundary>,
  root,
);
