import "./app-footer.css";
import { APP_VERSION } from "./version";

export function AppFooter() {
  return (
    <footer>
      <span>Počas operácie USB disk neodpájaj a nemaj otvorený Engine DJ.</span>
      <span>Vaskel v{APP_VERSION}</span>
    </footer>
  );
}
