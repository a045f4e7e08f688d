#pragma once
#include <string>
#include <string_view>

#include "startup/project_record.h"

namespace qh {

// A record as "FieldName=value" lines (the field names of TProjectItem, plus
// FRequireInternet=True/False). Unknown names are skipped; absent fields keep their
// defaults. Lets tests start the whole program with a record they write.
void ApplyProjectFieldText(std::wstring_view text, TProjectItem& record);

}  // namespace qh
