// The running version, the same text the backend reports as its own.
export const APP_VERSION = "1.5.4";
