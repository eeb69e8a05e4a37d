// A SyncML DS session's surroundings for one test: a fresh root with the
// store initialised, the stand-in provider behind the PIM adapter, and
// helpers for profiles and map entries.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "provider_fixture.h"
#include "smlds_global.h"
#include "smlds_update.h"

class SessionTest : public ProviderTest {
 protected:
  SessionTest();
  ~SessionTest() override;

  // Profile 5's defaults with the given databases enabled (contacts, calendar,
  // tasks, memo) and sync type; owned by the caller until a workspace takes it.
  static SmldsSyncInfo *profile(std::vector<int> enabled = {1, 0, 0, 0}, uint8_t syncType = 2);
  // A workspace over that profile for profile index 5.
  SmldsGlobalWorkSpace *workspace(std::vector<int> enabled = {1, 0, 0, 0}, uint8_t syncType = 2);

  static SmldsMapEntry entry(uint8_t type, int32_t index);
  static void put(uint8_t type, int32_t index, const SmldsMapEntry &e);
  // Size word and last local LUID of MAP_TABLE_CURRENT_SIZE.
  static uint32_t storedSize(uint8_t type);
  static void setLastLuid(uint8_t type, uint32_t luid);
  static uint32_t lastLuid(uint8_t type);
  std::string mapFile(uint8_t type) const;
};
