// What Metamod writes into its globals before it calls a plug-in's hook, for
// the benchmarks that call hooks through function pointers the way Metamod
// does: the result code unset, and in a post hook orig_ret pointing at the
// game's own result.
#pragma once

#include "sdk/sdk.h"

namespace bench {

// Before a post hook.
inline void BeforePost(meta_globals_t* meta, int* gameResult) {
    meta->mres = MRES_UNSET;
    meta->status = MRES_IGNORED;
    meta->prev_mres = MRES_UNSET;
    meta->orig_ret = gameResult;
}

// Before a pre hook.
inline void BeforePre(meta_globals_t* meta) {
    meta->mres = MRES_UNSET;
    meta->status = MRES_UNSET;
    meta->prev_mres = MRES_UNSET;
    meta->orig_ret = nullptr;
}

}  // namespace bench
