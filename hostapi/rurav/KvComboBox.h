#pragma once
#include <QComboBox>

namespace RuRAV {

// QComboBox in the client's look.
class KvComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit KvComboBox(QWidget* pParent = nullptr);
    ~KvComboBox() override;
};

} // namespace RuRAV
