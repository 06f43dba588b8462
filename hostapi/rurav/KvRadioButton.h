#pragma once
#include <QRadioButton>

namespace RuRAV {

// QRadioButton in the client's look.
class KvRadioButton : public QRadioButton
{
    Q_OBJECT
public:
    explicit KvRadioButton(QWidget* pParent = nullptr);
    ~KvRadioButton() override;
};

} // namespace RuRAV
