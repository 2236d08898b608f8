#include "shell/window_icons.hpp"

#include <string>

#include "app/product.hpp"
#include "shell/icon_images.hpp"

namespace vaskel::shell {

namespace {

GdkPixbuf* decode_png(std::span<const unsigned char> png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) return nullptr;
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pixbuf != nullptr) g_object_ref(pixbuf);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);  // already failed; its error says nothing more
  }
  g_object_unref(loader);
  return pixbuf;
}

}  // namespace

void set_window_icons(GtkWindow* window) {
  // The name first: setting a name drops the images given before it. The
  // images win where both are set, so the window has its icon even where
  // no icon theme holds the name (a program run from its build tree).
  gtk_window_set_icon_name(window, std::string(app::kDesktopIdentifier).c_str());
  GList* images = nullptr;
  for (std::span<const unsigned char> png : icon_images()) {
    if (GdkPixbuf* pixbuf = decode_png(png)) images = g_list_append(images, pixbuf);
  }
  if (images != nullptr) gtk_window_set_icon_list(window, images);
  g_list_free_full(images, g_object_unref);
}

}  // namespace vaskel::shell
