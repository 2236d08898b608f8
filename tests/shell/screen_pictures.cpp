/*
 * Copies pixels from the root window, then saves the copy or measures its brightness. A widget's
 * window only supplies the rectangle to copy.
 */
#include "shell/screen_pictures.hpp"

#include <cstdlib>
#include <filesystem>

namespace vaskel::testing {

GdkPixbuf* picture_of(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (window == nullptr || !gdk_window_is_viewable(window)) return nullptr;
  int x = 0, y = 0;
  // The origin comes in root window coordinates, the ones the copy from the root window needs.
  gdk_window_get_origin(window, &x, &y);
  return gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y,
                                    gdk_window_get_width(window), gdk_window_get_height(window));
}

GdkPixbuf* picture_of_screen() {
  GdkWindow* root = gdk_get_default_root_window();
  return gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                    gdk_window_get_height(root));
}

void save_picture(GdkPixbuf* picture, const std::string& name) {
  const char* build = std::getenv("VASKEL_BUILD_DIR");
  // A null picture is accepted, so the result of picture_of can be passed on unchecked.
  if (build == nullptr || picture == nullptr) return;
  const std::filesystem::path folder = std::filesystem::path(build) / "test-artifacts";
  std::filesystem::create_directories(folder);
  gdk_pixbuf_save(picture, (folder / name).c_str(), "png", nullptr, nullptr);
}

double light_share(GdkPixbuf* picture) {
  const int width = gdk_pixbuf_get_width(picture);
  const int height = gdk_pixbuf_get_height(picture);
  const int stride = gdk_pixbuf_get_rowstride(picture);
  const int channels = gdk_pixbuf_get_n_channels(picture);
  const guchar* pixels = gdk_pixbuf_read_pixels(picture);
  long light = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows lie stride bytes apart, which can be more than width * channels because of padding. A
      // fourth channel, alpha, is stepped over but not read. Grey 128 weighs exactly 128000 and
      // does not count as light; grey 129 weighs 129000 and does.
      const guchar* pixel = pixels + y * stride + x * channels;
      // Rec. 601 luma, in 0..255 times 1000.
      if (299 * pixel[0] + 587 * pixel[1] + 114 * pixel[2] > 128 * 1000) ++light;
    }
  }
  return width * height == 0 ? 0.0 : static_cast<double>(light) / (width * height);
}

}  // namespace vaskel::testing
