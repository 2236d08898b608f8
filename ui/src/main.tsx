import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

import "./base.css";
import { AppShell } from "./app/app-shell";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <AppShell />
  </StrictMode>,
);
