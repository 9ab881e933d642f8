/*
 * Puts a tightening program into a simulated unit's word memory: the converted body, the
 * space-padded name, the packed date and the exists flag each go to their own table, indexed by
 * program number, and a helper builds a two-step image that can be stored this way.
 */
#include "sim/SimProgram.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "link/ControllerDate.h"
#include "link/TWinComms.h"
#include "sim/SimUnit.h"

void SimStoreProgram(SimUnit& unit, int program, const ProgramImage& image, const char* name,
                     double date) {
    if (program < 1 || program > 31) return;
    ProgramImage copy = image;
    short body[ProgramImage::BodyWords];
    TWinComms::ConvertProgramImage(copy, body, 1);
    unit.writeBlock('R', 700 + uint32_t(ProgramImage::BodyWords) * uint32_t(program - 1),
                    reinterpret_cast<const uint16_t*>(body), ProgramImage::BodyWords);
    char text[16];
    std::memset(text, ' ', sizeof text);
    std::memcpy(text, name, std::min<size_t>(16, std::strlen(name)));
    for (int k = 0; k < 8; ++k)  // first character in the high byte, as the unit holds it
        unit.write('R', 45704 + 8 * uint32_t(program) + uint32_t(k),
                   uint16_t((uint8_t(text[2 * k]) << 8) | uint8_t(text[2 * k + 1])));
    const uint32_t packed = date != 0 ? DateTimeToPackedProgramDate(date) : 0;
    unit.write('R', 47000 + 2 * uint32_t(program - 1), uint16_t(packed));  // low word first
    unit.write('R', 47001 + 2 * uint32_t(program - 1), uint16_t(packed >> 16));
    // The flag goes last, so a reader that checks it first finds the body, name and date of a new
    // program already in place.
    unit.write('R', 47068 + uint32_t(program - 1), 1);
}

ProgramImage SimDemoProgram(float torque, float speed) {
    ProgramImage p{};
    p.steps[0].speed = speed;
    p.steps[1].speed = speed / 4;
    p.steps[1].torque = torque;
    p.steps[1].judge = 4;
    p.steps[1].torqueCondition.letters = 0x0110;  // "HEN00": torque reached, end
    return p;
}
