// Which first end and second end each shape 0 to 29 has.
#include "kfn_builders.h"

namespace sq5 {

// Splits a shape number into its two ends. Shapes 0 to 9 are looked up singly; from 10 on the
// column of five gives the first end and the row of five the second, so 17 is Radial (17 % 5 = 2)
// with HalfMoon ((17 - 10) / 5 = 1).
FirstEnd FirstEndOf(int shape) {
    if (shape < 0 || shape > 29) return FirstEnd::None;
    static const FirstEnd kByColumn[5] = {FirstEnd::Square, FirstEnd::Eyelet, FirstEnd::Radial,
                                          FirstEnd::HalfMoon, FirstEnd::Round};
    if (shape < 10) {
        static const FirstEnd kFirst[10] = {FirstEnd::Square,   FirstEnd::Eyelet,  FirstEnd::Radial,
                                            FirstEnd::Square,   FirstEnd::Eyelet,  FirstEnd::Radial,
                                            FirstEnd::HalfMoon, FirstEnd::HalfMoon, FirstEnd::Round,
                                            FirstEnd::Round};
        return kFirst[shape];
    }
    return kByColumn[shape % 5];
}

SecondEnd SecondEndOf(int shape) {
    // Other numbers must leave here, as they would index outside the tables below.
    if (shape < 0 || shape > 29) return SecondEnd::None;
    if (shape < 10) {
        static const SecondEnd kSecond[10] = {
            SecondEnd::Square, SecondEnd::Square, SecondEnd::Square, SecondEnd::Radial,
            SecondEnd::Radial, SecondEnd::Radial, SecondEnd::Square, SecondEnd::Radial,
            SecondEnd::Square, SecondEnd::Radial};
        return kSecond[shape];
    }
    static const SecondEnd kByRow[4] = {SecondEnd::Round, SecondEnd::HalfMoon,
                                        SecondEnd::StraightBarTack, SecondEnd::FlowingBarTack};
    // 10 to 29 fill the four rows exactly: 29 gives 19 / 5 = 3, the last entry.
    return kByRow[(shape - 10) / 5];
}

}  // namespace sq5
