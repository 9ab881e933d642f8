#include "waves/ui/WaveRegistration.h"

#include "shell/ui/TMain.h"
#include "waves/TWaveUtil.h"
#include "waves/ui/TCWave.h"

void RegisterWaveWindows() {
    for (int mode = 0; mode < 2; ++mode) {
        TMain::RegisterWindow(mode == 0 ? 2020 : 10020,
                              {reinterpret_cast<QWidget**>(&CWave[mode]), [mode](TMain* main) {
                                   auto* w = new TCWave(main, mode);
                                   CWave[mode] = w;
                                   main->AddChild(w);
                                   return static_cast<QWidget*>(w);
                               }});
    }
    // Every result with more than one sample goes to the open monitor; it redraws once after
    // each batch of the result pump.
    TMain::RegisterResultView({[](const ZEVWAVE& r) {
                                   if (CWave[0] && TWaveUtil::SampleCount(r) > 1)
                                       CWave[0]->RefreshLive(r.Nume.SpNo, false);
                               },
                               [] {
                                   if (CWave[0]) CWave[0]->FlushLive();
                               }});
    TMain::RegisterService({"WaveUtil", [] { WaveUtil = new TWaveUtil; },
                            [] {
                                delete WaveUtil;
                                WaveUtil = nullptr;
                            }});
}
