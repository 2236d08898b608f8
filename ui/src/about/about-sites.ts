// The two sites of the About box. The addresses are the same as the
// backend's build settings; a link only carries its address for the
// reader to see: what opens is the backend's own choice for the page key.
export type ExternalPage = "author" | "product";

export type AboutSite = { page: ExternalPage; name: string; address: string };

export const kAuthorName = "DJ Vaskel";

export const authorSite: AboutSite = { page: "author", name: "vaskel.example/author", address: "https://vaskel.example/author/" };
export const productSite: AboutSite = { page: "product", name: "vaskel.example", address: "https://vaskel.example/" };
