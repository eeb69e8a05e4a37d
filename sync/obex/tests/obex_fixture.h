// The OBEX layer under test with the test as the router: a temporary root,
// a listening router socket the data service connects to, and a pump that
// runs the task loop's OBEX messages on the test thread.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "env_guard.h"
#include "fake_router.h"
#include "fake_services.h"
#include "obex_packet.h"
#include "tnc_obex_adapter.h"
#include "tnc_obex_engine.h"

using obex_client::Bytes;

struct Posted {
  uint16_t id;
  uint32_t hParam;
  uint32_t lParam;
  bool operator==(const Posted &) const = default;
};

class ObexTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Connects the data service to the router without its receive thread; the
  // test feeds the bytes the thread would have read.
  void connectService();
  // The whole start (adapter event 10) with the receive thread; checks OK.
  void startService();

  void feed(const Bytes &bytes);
  // Runs every queued message: OBEX adapter events go to the adapter, the
  // rest are recorded in posted_. Returns the number of messages taken.
  size_t pump();
  // Waits for the next message (the receive thread's), runs it, then pumps.
  void pumpNext();
  // feed + adapter event 1 + pump.
  void deliver(const Bytes &bytes);
  // Packets the agent sent since the last call.
  std::vector<Bytes> sent();
  // The PC's side: send one packet through the receive thread and take the
  // responses (startService only).
  std::vector<Bytes> exchange(const Bytes &packet, size_t responses = 1);
  Bytes connectPacket(uint16_t max = 0x2000);

  TncObexWorkSpace *ws() const { return tncObexEngineGetWorkSpace(); }
  std::string log() const;
  void clearLog() const;
  size_t posted(uint16_t id, uint32_t h, uint32_t l) const;

  EnvGuard env_;
  std::string root_;
  fake_router::FakeRouter *router_ = nullptr;
  std::vector<Posted> posted_;
};

Bytes concat(std::initializer_list<Bytes> parts);
Bytes pattern(size_t n);
