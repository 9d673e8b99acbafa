#include "platform/toolkitenvironment.h"

#include <QtGlobal>

namespace Tarvolin {

ToolkitStartEnvironment::ToolkitStartEnvironment()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        setUnlessSet("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
    setUnlessSet("GDK_GL", QByteArrayLiteral("disable"));
    setUnlessSet("NO_AT_BRIDGE", QByteArrayLiteral("1"));
}

ToolkitStartEnvironment::~ToolkitStartEnvironment()
{
    restore();
}

void ToolkitStartEnvironment::restore()
{
    for (const char *name : std::as_const(m_set))
        qunsetenv(name);
    m_set.clear();
}

void ToolkitStartEnvironment::setUnlessSet(const char *name, const QByteArray &value)
{
    // Set but empty counts as set: the user chose that.
    if (qEnvironmentVariableIsSet(name))
        return;
    qputenv(name, value);
    m_set.append(name);
}

} // namespace Tarvolin
