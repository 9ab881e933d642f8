// The "Others" settings window ("Others setting", global COthe): five single-word settings of a
// unit (TR sampling interval and mean times, soft servo OFF, update of the operation history,
// torque filter responsiveness). Nothing is received on opening; a transmit ends with command
// 18 and shows no message when it succeeds.
#pragma once

#include <QWidget>
#include <memory>

#include "shell/ui/TFeatureFrame.h"

namespace Ui {
class TCOthe;
}
class QComboBox;

class TCOthe : public QWidget {
    Q_OBJECT
public:
    static constexpr int MenuTag = 6060;

    explicit TCOthe(QWidget* owner);
    ~TCOthe() override;

    int Unit() const;
    // direction 0 shows a block in the lists, 1 fills a block from them (false, block
    // untouched, while a list has no choice).
    bool ExchangeValues(short block[5], int direction);
    void Receive();
    void Transmit();
    QComboBox* Field(int k) const;

private:
    std::unique_ptr<Ui::TCOthe> ui;
    TFeatureFrame frame_;
};

extern TCOthe* COthe;
