#pragma once
#include <QPushButton>

namespace RuRAV {

// QPushButton in the client's look.
class KvPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit KvPushButton(QWidget* pParent = nullptr);
    ~KvPushButton() override;
};

} // namespace RuRAV
