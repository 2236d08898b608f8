// The page's root. The screens of the application are mounted here as they
// are built; until then it shows the product's name.
export function App() {
  return (
    <main className="app-shell">
      <h1 className="app-title">Vaskel</h1>
    </main>
  );
}
