// The Skip navigator of the wave viewer (form CWaveS, global CWaveS): steps through the results
// with a wave of one result database file in time order, showing one at a time in the viewer.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

namespace Ui {
class TCWaveS;
}
class QLabel;
class QPushButton;
class TCWave;

class TCWaveS : public QWidget {
    Q_OBJECT
public:
    // Lists the record numbers of the file's rows with a wave, in time order, and starts at the
    // position of startRecNo (none when it is not listed).
    TCWaveS(const QString& file, TCWave* viewer, int startRecNo, QWidget* parent = nullptr);
    ~TCWaveS() override;

    void BitBtnClick(int tag);
    void ShowCurrent();
    void UpdateButtons();
    void FormSettings(int mode);

    int Position() const { return position_; }
    int LastPosition() const { return last_; }
    const QString& File() const { return file_; }
    // The viewer it steps (nullptr once that viewer is gone).
    TCWave* Viewer() const { return viewer_.data(); }
    QPushButton* Button(int tag) const;
    QLabel* Info() const;
    QLabel* Indx() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    std::unique_ptr<Ui::TCWaveS> ui;
    QString file_;
    QPointer<TCWave> viewer_;
    std::vector<int32_t> recNos_;
    int position_ = -1;
    int last_ = 0;
    bool shown_ = false;
};

extern TCWaveS* CWaveS;
