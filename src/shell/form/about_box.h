#pragma once
#include <functional>
#include <string>

namespace qh {

namespace ui {
class Form;
class Image;
}  // namespace ui

class TfrmAbout;
class TProjectItem;

// Loads a content-store entry's picture into an image; false when it cannot.
using AboutPictureLookup = std::function<bool(const std::wstring& entryName, ui::Image& image)>;

// The runtime core's version the packaging-tool line names.
inline constexpr const wchar_t* kCoreVersion = L"2026.06.13.0034";

// Fills the about box from the record: colours, layout, pictures (one message
// per picture that cannot be loaded), caption and texts.
void FillAboutBox(TfrmAbout& form, const TProjectItem& record, const AboutPictureLookup& lookup);

// Builds, fills and shows the about box modally, owned by `owner`, and frees it
// when it closes. Asked again while it shows, it brings the open one to the front.
void ShowAboutBox(ui::Form* owner, const TProjectItem& record, const AboutPictureLookup& lookup);

// The open about box, or nullptr.
TfrmAbout* AboutBox();

}  // namespace qh
