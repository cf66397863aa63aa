#pragma once

#include "src/data/Settings/UiTypes.h"
#include "src/views/Adapters/AdapterBase.h"
#include "src/views/Adapters/IToolbarPositionListener.h"

#include <vector>

namespace orvale {

// Relays the toolbar-position setting (toolbars at the top or at the right of the
// views) to every registered listener (not owned, in registration order). Keeps no copy
// of the position: it is read from UiSettings at each notification. A process-wide
// singleton that follows UiSettings::toolbarPositionChanged from its creation on.
// UI thread only; listeners must remove themselves before they are destroyed.
class ToolbarPositionAdapter : public AdapterBase
{
    Q_OBJECT

public:
    static ToolbarPositionAdapter* instance();
    ~ToolbarPositionAdapter() override;

    UiTypes::ToolbarPosition position() const;

    // Null and already registered pointers are ignored.
    void addListener(IToolbarPositionListener* listener);
    void removeListener(IToolbarPositionListener* listener);

public slots:
    void handlePositionChanged();

private:
    ToolbarPositionAdapter();

    std::vector<IToolbarPositionListener*> m_listeners;
};

} // namespace orvale
