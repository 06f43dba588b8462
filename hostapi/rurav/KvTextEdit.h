#pragma once
#include <QTextEdit>

namespace RuRAV {

// QTextEdit in the client's look.
class KvTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit KvTextEdit(QWidget* pParent = nullptr);
    ~KvTextEdit() override;
};

} // namespace RuRAV
