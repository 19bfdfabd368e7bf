// NOCTRLS.so: a library that has no server-side controller.
#include "platform/variant/Export.h"

QZ_EXPORT int NoController() {
    return 0;
}
