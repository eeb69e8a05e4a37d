/* The whole C interface of the media common library. */
#ifndef QORVCMN_QORVCMN_H
#define QORVCMN_QORVCMN_H

#include "qorvcmn/scmn_bs.h"
#include "qorvcmn/scmn_irsz.h"
#include "qorvcmn/scmn_mem.h"
#include "qorvcmn/scmn_mt.h"
#include "qorvcmn/simgp_csc.h"
#include "qorvcmn/simgp_dbf.h"
#include "qorvcmn/simgp_dbuf.h"
#include "qorvcmn/simgp_dither.h"
#include "qorvcmn/simgp_rot.h"
#include "qorvcmn/simgp_rsz.h"

#endif
