// The fast line series of the wave chart windows, built without an owner: the chart it is
// added to takes it over.
#pragma once

#include <QLineSeries>

class TFastLineSeriesEx : public QLineSeries {
    Q_OBJECT
public:
    TFastLineSeriesEx() : QLineSeries(nullptr) { setUseOpenGL(false); }
    ~TFastLineSeriesEx() override = default;
};
