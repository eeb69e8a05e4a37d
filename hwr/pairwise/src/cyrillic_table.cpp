// The Cyrillic stage's table of deciders as the engine runs them; tests put
// stand-ins in its place.
#include "hwr/cyrillic_deciders.h"
#include "hwr/decider_points.h"

namespace hwr {

// The entries are matched to the members of CyrillicDeciders by position alone. Several
// neighbours, such as IsTwist, IsZigzag and confirm_04ae, have the same signature, so swapping
// them would still compile and quietly run the wrong test. A new decider must go in at the same
// place here as in the struct.
const CyrillicDeciders kCyrillicDeciders = {
    ResampleFor,
    pair_044f_from_043c_1,
    pair_043b_from_044f_1,
    pair_0409_from_040a,
    pair_0406_from_0408,
    pair_0447_from_0438_1,
    pair_041f_from_045b,
    pair_041f_from_041d,
    pair_041d_from_0410,
    pair_0413_from_0422,
    pair_043f_from_0440_2,
    pair_043f_from_0440_1,
    pair_0423_from_0437_1,
    pair_0421_from_0415,
    pair_0441_from_0435_1,
    pair_0430_from_0438_1,
    pair_0447_from_0443_1,
    pair_0443_from_0446,
    pair_0408_from_0417,
    pair_0417_from_0408_0406,
    pair_0415_from_0404,
    pair_0490_from_0403,
    pair_043a_from_0445_2,
    pair_0445_from_043a_2,
    PAIR_confirm_Hs_1stk,
    pair_0433_from_0442_1,
    pair_0407_from_0401,
    pair_0402_from_040b_2,
    pair_0402_from_040b_3,
    confirm_043a_1,
    pair_0433_from_0440_1,
    pair_0433_from_0440_2,
    pair_0423_from_0425,
    pair_0430_from_0441,
    confirm_0436_0442_0448_0449_1,
    pair_042c_from_044a_1,
    IsTwist,
    IsZigzag,
    confirm_04ae,
    pair_0433_from_0427_1,
    pair_0438_from_043f_1,
    pair_043f_from_043d_1,
    pair_0446_from_0447_1,
    pair_0418_from_0426,
    confirm_044b_1,
    confirm_0438_043d_043f_044b_1,
    pair_0442_from_0448_1,
    pair_0436_from_0448_1,
    pair_0442_from_0436_1,
    pair_0434_from_0437,
    pair_0434_from_0443_1,
};
// This is a separate, writable copy, so replacing an entry leaves the constant table intact, and
// assigning kCyrillicDeciders again restores the full set.
CyrillicDeciders g_cyrillicDeciders = kCyrillicDeciders;

}  // namespace hwr
