// The stages and the deciders of the Latin branch behind their tables, so
// that tests can put stand-ins in their place.
#include "hwr/alnum_deciders.h"
#include "hwr/base_letters.h"
#include "hwr/latin_deciders.h"

namespace hwr {

const LatinStages kLatinStages = {Latin1_LatinEx_BasePairWise, LatinCedillaPair};
LatinStages g_latinStages = kLatinStages;

const LatinPairDeciders kLatinPairDeciders = {
    Latin1_LatinEx_AccentPairWise,
    pair_a_from_105_1,
    pair_u_from_173_1,
    pair_f_from_142_2,
    pair_l_from_13c_1,
    pair_t_from_163_2,
    pair_u_from_e6_1,
    pair_u_from_n_1,
    pair_i_from_13a_2,
    pair_t_from_141_2,
    pair_D_P_from_thorn_2,
    confirm_thorn_circle_2,
    pair_D_from_thorn_1,
    pair_b_from_thorn_1,
    pair_p_from_thorn_1,
    pair_ed_from_13a_1,
    pair_013a_from_013e,
    pair_0139_from_013d,
};
LatinPairDeciders g_latinPairDeciders = kLatinPairDeciders;

}  // namespace hwr
