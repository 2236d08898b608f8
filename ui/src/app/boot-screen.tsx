import { LoaderCircle } from "lucide-react";

import "./boot-screen.css";

// What the page shows until the boot step has settled the language.
export function BootScreen() {
  return (
    <main className="app-shell boot-shell">
      <LoaderCircle className="spin" size={24} aria-hidden="true" />
    </main>
  );
}
