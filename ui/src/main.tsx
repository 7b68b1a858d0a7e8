import { render } from "preact";
import "./bridge/bridge";
import { App } from "./foundation/App";
import "./foundation/shell.css";

render(<App />, document.getElementById("root")!);
