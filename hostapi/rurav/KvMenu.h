#pragma once
#include <QMenu>

namespace RuRAV {

// QMenu in the client's look.
class KvMenu : public QMenu
{
    Q_OBJECT
public:
    explicit KvMenu(QWidget* pParent = nullptr);
    ~KvMenu() override;
};

} // namespace RuRAV
