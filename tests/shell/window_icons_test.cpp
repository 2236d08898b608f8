// The window's icon: the name the desktop entry gives it, so a desktop
// matches the window with its entry, and the images for where no icon
// theme holds that name.
#include "shell/window_icons.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/product.hpp"
#include "shell/gtk_session.hpp"

namespace vaskel::shell {
namespace {

TEST(WindowIcons, NamesTheDesktopEntrysIconAndCarriesTheImagesOfEverySize) {
  VASKEL_REQUIRE_GTK();
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  set_window_icons(window);

  const gchar* name = gtk_window_get_icon_name(window);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::string(name), app::kDesktopIdentifier);
  std::vector<std::pair<int, int>> sizes;
  GList* images = gtk_window_get_icon_list(window);
  for (GList* item = images; item != nullptr; item = item->next) {
    auto* image = GDK_PIXBUF(item->data);
    sizes.emplace_back(gdk_pixbuf_get_width(image), gdk_pixbuf_get_height(image));
  }
  g_list_free(images);
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{
                       {16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
  gtk_widget_destroy(GTK_WIDGET(window));
}

}  // namespace
}  // namespace vaskel::shell
