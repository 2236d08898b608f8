import { render, screen } from "@testing-library/react";
import { expect, it } from "vitest";

import { App } from "./App";

it("shows the product's name", () => {
  render(<App />);
  expect(screen.getByRole("heading", { name: "Vaskel" })).toBeTruthy();
});
