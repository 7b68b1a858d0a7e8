import { Component, type ComponentChildren } from "preact";
import { CrashScreen } from "./CrashScreen";

interface State {
  crashed: boolean;
}

// Catches any failure while rendering and shows the crash screen instead of
// the interface. Stored state lives in the host, so restarting loses nothing.
export class CrashBoundary extends Component<{ children: ComponentChildren }, State> {
  state: State = { crashed: false };

  static getDerivedStateFromError(): State {
    return { crashed: true };
  }

  componentDidCatch(error: unknown, info: { componentStack?: string }) {
    console.error("[lumra] UI crash:", error, info?.componentStack ?? "");
  }

  restart = () => {
    this.setState({ crashed: false });
    window.location.reload();
  };

  render() {
    return this.state.crashed ? <CrashScreen onRestart={this.restart} /> : this.props.children;
  }
}
