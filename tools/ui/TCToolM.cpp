/*
 * Fills a read-only view of one tool record from a single table that pairs each label with a
 * function turning the record into text. The constructor writes the labels into column 0, and
 * ShowValues later writes the values into column 1, both walking the same table in the same order.
 * No row number is stored: a row's place is its position among the entries of its grid, so the two
 * walks must count alike. The record is borrowed through a pointer and has to stay alive until the
 * values have been filled in.
 */
#include "tools/ui/TCToolM.h"

#include <QHeaderView>
#include <QTableWidget>
#include <functional>
#include <vector>

#include "platform/IniFile.h"
#include "shell/ui/TLanguage.h"
#include "shell/ui/TWindowKit.h"
#include "tools/ui/ToolTexts.h"
#include "ui_TCToolM.h"

TCToolM* CToolM = nullptr;

namespace {

// One line of the view. The grid number also indexes the five-element counters in the constructor
// and ShowValues, so it must stay within 1 to 4. The label is Latin-1 text, and value computes the
// text from whatever record it is given, holding no state of its own.
struct Row {
    int grid;
    const char* label;
    std::function<QString(const ToolRecord&)> value;
};

// For unsigned fields. A negative number passed here would wrap, with -1 coming out as 4294967295,
// so fields that can go below zero belong in s().
QString u(unsigned v) {
    return QString::number(v);
}
// For signed fields, keeping the minus sign: -5 gives "-5".
QString s(int v) {
    return QString::number(v);
}
using tooltext::Fixed;

// Returns the 63 entries: 26 for grid 1, 5 for grid 2, 20 for grid 3 and 12 for grid 4. Inserting
// an entry moves the later ones of its grid down by one row, labels and values together. Fields
// kept as scaled integers are brought to display units here: a CAL_voltage of 250 shows "2.50" and
// an Override_rate of 1000 shows "100.0". Fields with Q16 in their names are printed as they
// stand, without a division. ToolFieldRows() lists the same labels and view values separately, so
// a change here does not reach it.
const std::vector<Row>& rows() {
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const std::vector<Row> r = {
        {1, "MAX torque", [](const ToolRecord& t) { return tooltext::Torque(t.Full_scale); }},
        {1, "Gear rate", [](const ToolRecord& t) { return Fixed(t.Gear_rate, 2); }},
        {1, "CAL voltage", [](const ToolRecord& t) { return Fixed(t.CAL_voltage * 0.01, 2); }},
        {1, "CAL alowance", [](const ToolRecord& t) { return u(t.CAL_alowance); }},
        {1, "ZERO alowance", [](const ToolRecord& t) { return u(t.ZERO_alowance); }},
        {1, "Lead(SP)", [](const ToolRecord& t) { return tooltext::Angle(t.Lead * 0.01); }},
        {1, "Maxmum stroke(SP)",
         [](const ToolRecord& t) { return tooltext::Angle(t.Maxmum_stroke); }},
        {1, "Override rate", [](const ToolRecord& t) { return Fixed(t.Override_rate * 0.1, 1); }},
        {1, "Full scale out",
         [](const ToolRecord& t) { return Fixed(t.Full_scale_out * 0.01, 2); }},
        {1, "Offset Gear", [](const ToolRecord& t) { return u(t.Offset_gear); }},
        {1, "CAL mode", [](const ToolRecord& t) { return u(t.CAL_mode); }},
        {1, "ZERO mode", [](const ToolRecord& t) { return u(t.ZERO_mode); }},
        {1, "Origin mode", [](const ToolRecord& t) { return u(t.Origin_mode); }},
        {1, "Motor capacity EEPROM position",
         [](const ToolRecord& t) { return u(t.Motor_EEPROM_pos); }},
        {1, "Acceleration time", [](const ToolRecord& t) { return u(t.acc_time); }},
        {1, "Tool type name", [](const ToolRecord& t) { return tooltext::Name(t.Tool_type_name); }},
        {1, "Motor type name",
         [](const ToolRecord& t) { return tooltext::Name(t.Motor_type_name); }},
        {1, "Model number", [](const ToolRecord& t) { return tooltext::Name(t.Model_number); }},
        {1, "Revision coefficient", [](const ToolRecord& t) { return Fixed(t.Trq_Curnt_Gain, 2); }},
        {1, "Geta", [](const ToolRecord& t) { return Fixed(t.Trq_Curnt_Offset, 2); }},
        {1, "Encoder plus", [](const ToolRecord& t) { return s(t.Encoder_Pulse); }},
        {1, "Override use flag", [](const ToolRecord& t) { return u(t.OverrideUuseFlag); }},
        {1, "TDKind", [](const ToolRecord& t) { return u(t.TDKind); }},
        {1, "Torque input limit",
         [](const ToolRecord& t) { return tooltext::Torque(t.TrqInpMax); }},
        {1, "Torque coefficient", [](const ToolRecord& t) { return Fixed(t.TrqCoef * 0.01, 2); }},
        {1, "Speed input limit", [](const ToolRecord& t) { return u(t.SpdInpMax); }},
        {2, "Starting point return direction", [](const ToolRecord& t) { return s(t.orgn_drct); }},
        {2, "Starting point return speed",
         [](const ToolRecord& t) { return Fixed(t.orgn_spd_Q16, 2); }},
        {2, "Creep speed", [](const ToolRecord& t) { return Fixed(t.creep_spd_Q16, 2); }},
        {2, "Starting point sensor logic", [](const ToolRecord& t) { return u(t.orgn_snsr_lgic); }},
        {2, "Target", [](const ToolRecord& t) { return u(t.target); }},
        {3, "d current PI proportion gain",
         [](const ToolRecord& t) { return Fixed(t.kp_id_Q16, 3); }},
        {3, "d current PI integration gain",
         [](const ToolRecord& t) { return Fixed(t.ki_id_Q16, 3); }},
        {3, "q current PI proportion gain",
         [](const ToolRecord& t) { return Fixed(t.kp_iq_Q16, 3); }},
        {3, "q current PI integration gain",
         [](const ToolRecord& t) { return Fixed(t.ki_iq_Q16, 3); }},
        {3, "Current gain delay", [](const ToolRecord& t) { return u(t.crnt_gain_dly); }},
        {3, "Speed gain delay", [](const ToolRecord& t) { return u(t.spd_gain_dly); }},
        {3, "Speed PI control proportion gain",
         [](const ToolRecord& t) { return Fixed(t.kp_omega_Q16, 3); }},
        {3, "Speed PI control integration gain",
         [](const ToolRecord& t) { return Fixed(t.ki_omega_Q16, 3); }},
        {3, "Stop acceleration switch speed 1",
         [](const ToolRecord& t) { return Fixed(t.stp_spd1_Q16, 2); }},
        {3, "Stop acceleration switch speed 2",
         [](const ToolRecord& t) { return Fixed(t.stp_spd_rate_Q16, 2); }},
        {3, "Stop acceleration speed 1",
         [](const ToolRecord& t) { return Fixed(t.acc_rps_stp1_Q16, 2); }},
        {3, "Stop acceleration speed 2",
         [](const ToolRecord& t) { return Fixed(t.acc_rps_rate_Q16, 2); }},
        {3, "Position control integration gain",
         [](const ToolRecord& t) { return Fixed(t.ki_pos_Q16, 2); }},
        {3, "Position control integration time",
         [](const ToolRecord& t) { return u(t.pos_itg_time); }},
        {3, "Position control limit", [](const ToolRecord& t) { return s(t.itg_pos_lmt); }},
        {3, "In position range", [](const ToolRecord& t) { return s(t.in_position); }},
        {3, "Electronic thermal sensitivity",
         [](const ToolRecord& t) { return u(t.E_thrmal_snstv); }},
        {3, "Resistance thermistor threshhold level",
         [](const ToolRecord& t) { return u(t.thrs_rgn_thrm); }},
        {3, "Foundation thermistor threshhold level",
         [](const ToolRecord& t) { return u(t.thrs_pb_thrm); }},
        {3, "Soft servo off time", [](const ToolRecord& t) { return u(t.SoftServoOffTime); }},
        {4, "Motor type", [](const ToolRecord& t) { return u(t.Encoder_type); }},
        {4, "Pole logarithm", [](const ToolRecord& t) { return u(t.mag_pole_N); }},
        {4, "Encoder Z phase offset", [](const ToolRecord& t) { return s(t.enc_offset); }},
        {4, "Rating current", [](const ToolRecord& t) { return Fixed(t.ratd_crnt_Q16, 2); }},
        {4, "Max rating current",
         [](const ToolRecord& t) { return Fixed(t.max_ratd_crnt_Q16, 2); }},
        {4, "Biggest rating turn number",
         [](const ToolRecord& t) { return Fixed(t.max_spd_Q16, 2); }},
        {4, "Self inductance", [](const ToolRecord& t) { return Fixed(t.Ke_Q16, 4); }},
        {4, "Electromotive force number line",
         [](const ToolRecord& t) { return Fixed(t.La_Q16, 5); }},
        {4, "Encoder basis resolving ability",
         [](const ToolRecord& t) { return u(t.enc_base_reso); }},
        {4, "Encoder multiple", [](const ToolRecord& t) { return u(t.enc_magnify); }},
        {4, "Max spped limit", [](const ToolRecord& t) { return Fixed(t.spd_Imax_Q16_if, 2); }},
        {4, "Max turn motor limit", [](const ToolRecord& t) { return Fixed(t.i_Smax_Q16_if, 2); }},
    };
    return r;
}

}  // namespace

TCToolM::TCToolM(const ToolRecord* record, QWidget* owner)
    : QWidget(owner), ui(new Ui::TCToolM), frame_(this, "CToolM"), record_(record) {
    // The grids exist from here on; Grid() must not be used before it.
    ui->setupUi(this);
    // Next free row of each grid, indexed by the grid number itself, so element 0 stays unused.
    // The row counts are not set in this constructor, so the form has to provide at least as many
    // rows as the table has entries for each grid.
    int next[5] = {};
    for (const Row& r : rows()) {
        QTableWidget* g = Grid(r.grid);
        auto* item = new QTableWidgetItem(QString::fromLatin1(r.label));
        // Enabled alone, without the selectable and editable flags, so that a label can be neither
        // selected nor typed over. The button colour sets the label column apart like a header.
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().button());
        // The table takes ownership of the item. The counter advances per grid, so the fifth entry
        // of grid 2 lands in row 4 however many entries of other grids precede it.
        g->setItem(next[r.grid]++, 0, item);
    }
    for (int n = 1; n <= 4; ++n) {
        QTableWidget* g = Grid(n);
        g->horizontalHeader()->hide();
        g->verticalHeader()->hide();
        g->setColumnWidth(0, 256);
        g->setColumnWidth(1, 79);
        g->verticalHeader()->setDefaultSectionSize(16);
    }
    // The values are filled from the frame's settings callback, in mode 0, instead of here, so
    // building the window does not read the record. The captured pointer stays valid because the
    // frame is a member of this window.
    frame_.OwnSettings = [this](IniFile&, int mode) {
        if (mode == 0) ShowValues();
    };
    // The tag is ignored: each button connected here closes the window.
    TWindowKit::ConnectButtons(this, [this](int) { frame_.Close(); });
    if (Language) Language->Translate(this);
}

// Clears the global only when it still points at this window, so destroying an older one leaves a
// newer one reachable. Defined here because the unique_ptr needs the complete Ui type to delete
// it.
TCToolM::~TCToolM() {
    if (CToolM == this) CToolM = nullptr;
}

QTableWidget* TCToolM::Grid(int n) const {
    switch (n) {
        case 1:
            return ui->StringGrid1;
        case 2:
            return ui->StringGrid2;
        case 3:
            return ui->StringGrid3;
        // Takes 4 and also any number outside 1 to 3, so the result is never null but a wrong
        // number quietly lands in the last grid.
        default:
            return ui->StringGrid4;
    }
}

void TCToolM::ShowValues() {
    // Without a record the column stays empty and filled_ stays false. After one fill, further
    // calls return at once, so later changes to the record do not appear in this window.
    if (!record_ || filled_) return;
    filled_ = true;
    // Counts exactly as the constructor does, which puts each value beside its label.
    int next[5] = {};
    for (const Row& r : rows()) {
        QTableWidgetItem* it = TWindowKit::SetValueCell(Grid(r.grid), next[r.grid]++, 1, QVariant(),
                                                        r.value(*record_));
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}
