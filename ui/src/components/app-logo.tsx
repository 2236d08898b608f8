// The product's logo: a glass with a record and a playlist in it. Its
// colours come from the element around it.
import "./app-logo.css";

export function AppLogo() {
  return (
    <svg viewBox="0 0 48 48" role="img" aria-label="Vaskel logo">
      <path d="M10 8h28l-3 27a5 5 0 0 1-5 4H18a5 5 0 0 1-5-4L10 8Z" />
      <path className="logo-drink" d="M13 20h22l-1.7 14.4a3.3 3.3 0 0 1-3.3 2.9H18a3.3 3.3 0 0 1-3.3-2.9L13 20Z" />
      <circle className="logo-record" cx="29.5" cy="17" r="7" />
      <circle className="logo-record-center" cx="29.5" cy="17" r="2" />
      <path className="logo-playlist" d="M18 25h10M18 29h8M18 33h6" />
      <path className="logo-stirrer" d="M34 5 29 17" />
    </svg>
  );
}
