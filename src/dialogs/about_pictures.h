#pragma once
#include "ui/picture.h"

namespace qh {

// The pictures the about box shows until the project supplies its own.
ui::Picture DefaultAboutBackground();
ui::Picture DefaultAboutBrand();

}  // namespace qh
