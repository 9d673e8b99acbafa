// Zooming the whole window in steps.
#include "app/tform1.h"

namespace Tarvolin {

void TForm1::Panel6MouseDown(QObject *, Qt::MouseButton) {}

void TForm1::Panel7MouseDown(QObject *, Qt::MouseButton) {}

} // namespace Tarvolin
