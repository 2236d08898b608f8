import { Database } from "lucide-react";

import "./database-missing.css";

export function DatabaseMissing() {
  return (
    <div className="database-missing">
      <Database size={42} aria-hidden="true" />
      <h2>Hlavná databáza m.db chýba</h2>
      <p>
        Toto médium nemožno prehliadať ani upravovať. Očakávaná cesta je{" "}
        <code>Engine Library/Database2/m.db</code>.
      </p>
    </div>
  );
}
