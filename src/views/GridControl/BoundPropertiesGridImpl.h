#pragma once

#include "src/data/Settings/UiTypes.h"

#include <QFrame>
#include <QPointer>
#include <QString>

#include <map>
#include <vector>

class QGridLayout;

namespace orvale {

class BindableProperty;
class IBindablePropertyEventListener;

// The frame of a BoundPropertiesGrid and its bookkeeping: the bound properties by name
// (owned), the labels and lines it made (owned), the one listener (not owned) and the
// current theme. Its destructor deletes the properties in name order, then the made
// widgets still alive, then itself. UI thread only.
class BoundPropertiesGridImpl : public QFrame
{
    Q_OBJECT

public:
    explicit BoundPropertiesGridImpl(const QString& name);
    ~BoundPropertiesGridImpl() override;

    QGridLayout* gridLayout() const { return m_layout; }

    std::map<QString, BindableProperty*> properties;
    std::vector<QPointer<QWidget>> createdWidgets;
    IBindablePropertyEventListener* listener = nullptr;
    UiTypes::UiTheme currentTheme = UiTypes::Day;

private:
    QGridLayout* m_layout = nullptr;
};

} // namespace orvale
