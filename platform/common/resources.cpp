// Icon resources and cursor shapes, shared by both backends: registered data, found by
// name without regard to case.

#include "platform/common/core.h"
#include "platform/common/core_state.h"

struct PlatformIcon {
  std::vector<IconImage> images;
};

struct PlatformCursor {
  int shape = 0;
};

namespace core {
namespace {

// systemIcon and arrow are handed out by address and are outside the map, so ClearResources leaves
// their handles valid.
struct ResourceState {
  std::map<std::string, std::unique_ptr<PlatformIcon>> icons;  // by lower-case name
  PlatformIcon systemIcon;
  PlatformCursor arrow;
};

ResourceState& Resources() {
  static ResourceState* state = new ResourceState;  // never destroyed, as the core's state
  return *state;
}

// A pixel is a one-byte palette index, hence the limit of 256 colours. A 32 by 32 image with 16
// colours needs 1024 pixels, 16 palette entries and indices from 0 to 15. The sides are checked
// first because a negative one would turn into a huge size.
bool Fits(const IconImage& image) {
  if (image.width <= 0 || image.height <= 0 || image.colors <= 0 || image.colors > 256) return false;
  if (image.pixels.size() != static_cast<size_t>(image.width) * image.height) return false;
  if (image.palette.size() != static_cast<size_t>(image.colors)) return false;
  for (BYTE index : image.pixels)
    if (index >= image.colors) return false;
  return true;
}

}  // namespace
}  // namespace core

// Icon handles from LoadIcon become invalid here, while menus already loaded live on.
void ClearResources() {
  core::Resources().icons.clear();
  core::ClearMenuTemplates();
}

BOOL RegisterIconResource(LPCSTR name, const std::vector<IconImage>& images) {
  const std::string key = core::Lower(name);
  auto& icons = core::Resources().icons;
  if (key.empty() || icons.count(key) != 0 || images.empty()) return FALSE;
  // The images are all checked before anything is stored, so one bad image leaves the table
  // unchanged.
  for (const IconImage& image : images)
    if (!core::Fits(image)) return FALSE;
  auto icon = std::make_unique<PlatformIcon>();
  icon->images = images;
  icons.emplace(key, std::move(icon));
  return TRUE;
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  if (name == nullptr) return nullptr;
  // Integer ids are settled here, before Lower would read the name as text. The system icon needs
  // a null instance and registered icons a non-null one.
  if (IS_INTRESOURCE(name)) return instance == nullptr && name == IDI_APPLICATION ? &core::Resources().systemIcon : nullptr;
  if (instance == nullptr) return nullptr;
  auto& icons = core::Resources().icons;
  auto found = icons.find(core::Lower(name));
  return found == icons.end() ? nullptr : found->second.get();
}

// The handle is compared but not read. The system icon is not in the map, so it gives null.
const std::vector<IconImage>* GetIconImages(HICON icon) {
  if (icon == nullptr) return nullptr;
  for (const auto& [name, owned] : core::Resources().icons)
    if (owned.get() == icon) return &owned->images;
  return nullptr;
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  if (instance == nullptr && name == IDC_ARROW) return &core::Resources().arrow;
  return nullptr;
}
