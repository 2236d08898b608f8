// The About box inside the shell: opened by the logo button, its texts and
// links, the backend opening the sites, and the ways it closes.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { AppShell } from "../app/app-shell";
import { FakeBackend } from "../test-support/fake-backend";

let backend: FakeBackend;

beforeEach(() => {
  localStorage.setItem("vaskel-language", "sk");
  backend = new FakeBackend().on("detect_engine_media", []).on("open_external_page", null);
});

afterEach(() => {
  cleanup();
  localStorage.clear();
});

const dialog = () => document.querySelector<HTMLElement>(".about-dialog");
const backdrop = () => document.querySelector<HTMLElement>(".about-backdrop");
const links = () => [...dialog()!.querySelectorAll("a")];

async function openAbout() {
  render(<AppShell />);
  await waitFor(() => expect(document.querySelector(".topbar")).not.toBeNull());
  await act(async () => fireEvent.click(screen.getByRole("button", { name: "O aplikácii Vaskel" })));
}

describe("About dialog", () => {
  it("shows the name, tagline, version, year, sites and legal note", async () => {
    await openAbout();
    expect(backdrop()!.getAttribute("role")).toBe("presentation");
    const about = screen.getByRole("dialog", { name: "O aplikácii" });
    expect(about).toBe(dialog());
    expect(about.getAttribute("aria-modal")).toBe("true");
    expect(about.querySelector(".modal-close")!.getAttribute("title")).toBe("Zavrieť");
    expect(about.querySelector(".about-logo")!.getAttribute("aria-hidden")).toBe("true");
    expect(about.querySelector(".eyebrow")!.textContent).toBe("VASKEL");
    expect(about.querySelector(".about-tagline")!.textContent).toBe("Od aktívneho DJ-a pre aktívnych DJ-ov!");
    const rows = [...about.querySelectorAll(".about-details > div")].map((row) => [
      row.querySelector("dt")!.textContent,
      row.querySelector("dd")!.textContent,
    ]);
    expect(rows).toEqual([
      ["Autor", "DJ Vaskel"],
      ["Verzia", "1.5.4"],
      ["Rok vydania", "2026"],
    ]);
    expect([...about.querySelectorAll(".about-links a")].map((a) => [a.querySelector("small")!.textContent, a.textContent])).toEqual([
      ["Web autora", "Web autoravaskel.example/author"],
      ["Produktová stránka", "Produktová stránkavaskel.example"],
    ]);
    expect(about.querySelector(".about-legal")!.textContent).toBe(
      "Vaskel je nezávislá aplikácia. Engine DJ a Spotify sú ochranné známky ich príslušných vlastníkov.",
    );
  });

  it("draws the logo's six shapes in order", async () => {
    await openAbout();
    const logo = dialog()!.querySelector(".about-logo svg")!;
    expect([logo.getAttribute("viewBox"), logo.getAttribute("role"), logo.getAttribute("aria-label")]).toEqual([
      "0 0 48 48",
      "img",
      "Vaskel logo",
    ]);
    expect([...logo.children].map((shape) => [shape.tagName, shape.getAttribute("class")])).toEqual([
      ["path", null],
      ["path", "logo-drink"],
      ["circle", "logo-record"],
      ["circle", "logo-record-center"],
      ["path", "logo-playlist"],
      ["path", "logo-stirrer"],
    ]);
    // The top bar's button shows the same logo.
    expect(document.querySelector(".brand-mark svg")!.outerHTML).toBe(logo.outerHTML);
  });

  it("opens each site through the backend by its page key, never by navigating", async () => {
    await openAbout();
    const [author, authorSite, productSite] = links();
    const expected: { link: HTMLAnchorElement; address: string; page: string }[] = [
      { link: author, address: "https://vaskel.example/author/", page: "author" },
      { link: authorSite, address: "https://vaskel.example/author/", page: "author" },
      { link: productSite, address: "https://vaskel.example/", page: "product" },
    ];
    expect(links()).toHaveLength(3);
    for (const { link, address, page } of expected) {
      expect([link.href, link.target, link.rel]).toEqual([address, "_blank", "noreferrer"]);
      const click = new MouseEvent("click", { bubbles: true, cancelable: true });
      await act(async () => link.dispatchEvent(click));
      expect(click.defaultPrevented).toBe(true);
      expect(backend.calls.at(-1)).toEqual({ cmd: "open_external_page", args: { page } });
    }
    // The dialog stays open.
    expect(dialog()).not.toBeNull();
  });

  it("shows nothing when a site cannot be opened", async () => {
    backend.on("open_external_page", () => {
      throw "Cannot open the product website: no browser";
    });
    await openAbout();
    await act(async () => fireEvent.click(links()[2]));
    expect(dialog()).not.toBeNull();
    expect(document.querySelector(".notice")).toBeNull();
  });

  const closings: { name: string; act: () => void; closes: boolean }[] = [
    { name: "the close button closes it", act: () => fireEvent.click(dialog()!.querySelector(".modal-close")!), closes: true },
    { name: "a press on the backdrop closes it", act: () => fireEvent.mouseDown(backdrop()!), closes: true },
    { name: "a press inside the dialog does not", act: () => fireEvent.mouseDown(dialog()!), closes: false },
    { name: "a press on a text inside does not", act: () => fireEvent.mouseDown(dialog()!.querySelector("h2")!), closes: false },
  ];
  for (const { name, act: press, closes } of closings) {
    it(name, async () => {
      await openAbout();
      await act(async () => press());
      expect(dialog() === null).toBe(closes);
    });
  }

  it("opens again after closing, and while an operation runs", async () => {
    const detection = backend.hold<unknown[]>("detect_engine_media");
    await openAbout();
    expect(screen.getByRole("status").textContent).toBe("Hľadám pripojené Engine DJ médiá…");
    expect(dialog()).not.toBeNull();
    await act(async () => fireEvent.click(dialog()!.querySelector(".modal-close")!));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "O aplikácii Vaskel" })));
    expect(dialog()).not.toBeNull();
    await act(async () => detection.resolve([]));
  });
});
