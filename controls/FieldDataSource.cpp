#include "controls/FieldDataSource.h"

namespace qz {

QZ_CLASS_INFO(TFieldDataSource, TComponent) {}

} // namespace qz
