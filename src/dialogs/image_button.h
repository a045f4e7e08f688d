#pragma once
#include <cstdint>
#include <string>

#include "ui/image.h"

namespace qh {

// A picture that acts as a push button: a press nudges it down and right and
// opens `Path` with the shell; the release moves it back.
class IBtn : public ui::Image {
public:
  explicit IBtn(ui::Component* owner);

  uint8_t MoveDown() const { return FMoveDown; }
  void SetMoveDown(uint8_t pixels) { FMoveDown = pixels; }
  uint8_t MoveRight() const { return FMoveRight; }
  void SetMoveRight(uint8_t pixels) { FMoveRight = pixels; }
  const std::wstring& Path() const { return FPath; }
  void SetPath(std::wstring path) { FPath = std::move(path); }

  // Moves the button by the distances; MU undoes what the last MD did.
  void MD();
  void MU();

  void MouseDown(ui::MouseButton button, unsigned shift, int x, int y) override;
  void MouseUp(ui::MouseButton button, unsigned shift, int x, int y) override;

private:
  void OpenPath() const;

  uint8_t FMoveDown = 1;
  uint8_t FMoveRight = 1;
  std::wstring FPath;
  // What the press moved, so that the release undoes exactly that, once.
  bool pressed_ = false;
  int pressedDown_ = 0;
  int pressedRight_ = 0;
};

}  // namespace qh
