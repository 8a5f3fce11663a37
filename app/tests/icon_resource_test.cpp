// The icon group as the platform layer sees it: registered once, found by the name the
// window class asks for, with both pictures intact.

#include <gtest/gtest.h>

#include "app/icon_data.h"
#include "app/icon_resource.h"
#include "platform/win32_window.h"

namespace {

TEST(IconResource, RegisteredGroupLoadsByItsName) {
  // Registrations outlive a single test, so a group left by an earlier one would make the first
  // registration below fail.
  ClearResources();
  ASSERT_TRUE(RegisterIconResources());
  EXPECT_FALSE(RegisterIconResources()) << "a second registration under the same name";
  const HICON icon = LoadIcon(GetModuleHandle(nullptr), "zoomscape_Icon");
  ASSERT_NE(icon, nullptr);
  const std::vector<IconImage>* images = GetIconImages(icon);
  ASSERT_NE(images, nullptr);
  ASSERT_EQ(images->size(), 2u);
  // The order matters: images are compared by position, the 32-pixel picture first.
  const IconPixels* expected[] = {&kIcon32, &kIcon48};
  for (size_t i = 0; i < 2; ++i) {
    const IconImage& got = (*images)[i];
    const IconPixels& want = *expected[i];
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.colors, want.colors);
    // These two size checks are fatal because the loops below index the loaded vectors up to the
    // wanted counts.
    ASSERT_EQ(got.pixels.size(), static_cast<size_t>(want.width * want.height));
    ASSERT_EQ(got.palette.size(), static_cast<size_t>(want.colors));
    for (int p = 0; p < want.width * want.height; ++p) ASSERT_EQ(got.pixels[p], want.pixels[p]);
    for (int c = 0; c < want.colors; ++c) {
      // The wanted palette is flat bytes, three a colour: colour 5 is read from 15, 16 and 17.
      EXPECT_EQ(got.palette[c].peRed, want.palette[3 * c]);
      EXPECT_EQ(got.palette[c].peGreen, want.palette[3 * c + 1]);
      EXPECT_EQ(got.palette[c].peBlue, want.palette[3 * c + 2]);
    }
  }
  // A failed ASSERT returns before this, which the clearing at the start makes up for.
  ClearResources();
}

}  // namespace
