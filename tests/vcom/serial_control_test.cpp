// Serial device controls, the line-settings commands of the device
// variants, and comm events with wait-on-mask.
#include "tests/vcom/vcom_fixture.h"

namespace sq5::test {
namespace {

using namespace sq5::wdm;
using Bytes = std::vector<std::uint8_t>;

class ControlTest : public VcomTest {
 protected:
  // The log is cleared after the open, so that a test sees the commands of its own settings and
  // not those the open sends.
  void OpenPort(std::map<std::string, std::uint32_t> dwords = {{"EndPointCaps", 1}}) {
    PortSetup setup;
    setup.dwords = dwords;
    Load(setup);
    ASSERT_EQ(port_->Open(), STATUS_SUCCESS);
    sim_->ClearLog();
  }
};

// The application's set-up of the machine link, as its serial code does it.
TEST_F(ControlTest, ApplicationSetUpReachesTheDevice) {
  OpenPort();
  ASSERT_TRUE(port_->SetupComm(4096, 4096));
  Dcb dcb;
  // The DCB is read, changed and written back, so that fields the application does not set keep
  // the driver's values.
  ASSERT_TRUE(port_->GetCommState(&dcb));
  EXPECT_EQ(dcb.BaudRate, 115200u);
  EXPECT_EQ(dcb.ByteSize, 8);
  dcb.BaudRate = 19200;
  // 2 is even parity.
  dcb.Parity = 2;
  dcb.XonChar = 0x11;
  dcb.XoffChar = 0x13;
  ASSERT_TRUE(port_->SetCommState(dcb));
  ASSERT_TRUE(port_->SetCommTimeouts({0xFFFFFFFFu, 0, 0, 0, 0}));
  ASSERT_TRUE(port_->SetCommMask(SERIAL_EV_RXCHAR | SERIAL_EV_ERR));
  // 19200 baud, 8 data bits, even parity, one stop bit, no flow control.
  auto commands = sim_->Commands();
  // The settings call sends several commands, so each expected one is searched for; their number
  // and order are not fixed here.
  EXPECT_NE(std::find(commands.begin(), commands.end(), Bytes{0, 0x15}), commands.end());
  EXPECT_NE(std::find(commands.begin(), commands.end(), Bytes{2, 0x11, 0x13}), commands.end());
  EXPECT_NE(std::find(commands.begin(), commands.end(), Bytes{4, 0, 0}), commands.end());

  auto wait = port_->WaitCommEvent();
  EXPECT_FALSE(wait->Done());
  // The frame is four bytes long, the two control characters included, which is the queue length
  // checked below.
  sim_->Inject("\x02OK\x03");
  ASSERT_TRUE(wait->Done());
  EXPECT_EQ(wait->Word(), SERIAL_EV_RXCHAR);
  SERIAL_STATUS st{};
  ASSERT_TRUE(port_->ClearCommError(&st));
  EXPECT_EQ(st.Errors, 0u);
  EXPECT_EQ(st.AmountInInQueue, 4u);
  auto read = port_->Read(64);
  EXPECT_EQ(read->Text(), "\x02OK\x03");
  auto write = port_->Write("ACK");
  EXPECT_EQ(write->Count(), 3u);
  // 0xF joins all four purge flags: abort and clear, for both directions.
  ASSERT_TRUE(port_->PurgeComm(0xF));
  ASSERT_TRUE(port_->ClearCommError(&st));
  EXPECT_EQ(st.AmountInInQueue, 0u);
  EXPECT_EQ(st.AmountInOutQueue, 0u);
}

TEST_F(ControlTest, BaudRateAndLineControlRules) {
  struct Case {
    std::map<std::string, std::uint32_t> dwords;
    std::uint32_t rate;
    NTSTATUS expected;
  };
  // Without options 57600 is refused and 115200 allowed; a converter refuses 115200 as well, and
  // NoBaudCheck lifts both limits. EndPointCaps is left out because variant 1 would refuse the
  // 2400 baud that each case starts from.
  const Case cases[] = {
      {{}, 9600, STATUS_SUCCESS},
      {{}, 57600, STATUS_INVALID_PARAMETER},
      {{}, 115200, STATUS_SUCCESS},
      {{{"UsbComConverter", 1}}, 115200, STATUS_INVALID_PARAMETER},
      {{{"UsbComConverter", 1}, {"NoBaudCheck", 1}}, 115200, STATUS_SUCCESS},
      {{{"NoBaudCheck", 1}}, 57600, STATUS_SUCCESS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    OpenPort(c.dwords);
    // A known rate is set first, so that a refused one can be seen to leave 2400 in place.
    ASSERT_EQ(port_->Set(IOCTL_SERIAL_SET_BAUD_RATE, std::uint32_t{2400}), STATUS_SUCCESS);
    EXPECT_EQ(port_->Set(IOCTL_SERIAL_SET_BAUD_RATE, c.rate), c.expected);
    std::uint32_t rate = 0;
    ASSERT_EQ(port_->Get(IOCTL_SERIAL_GET_BAUD_RATE, &rate), STATUS_SUCCESS);
    EXPECT_EQ(rate, c.expected == STATUS_SUCCESS ? c.rate : 2400u);
    // Each case loads a new device with its own options, so the last one must be closed and
    // removed before the next round.
    port_->Close();
    Remove();
    CheckClean();
  }
  OpenPort();
  // The fields are stop bits, parity and word length. Refused are one and a half stop bits, mark
  // and space parity, and words of 5 or 6 bits.
  const SERIAL_LINE_CONTROL refused[] = {{1, 0, 8}, {0, 3, 8}, {0, 4, 8}, {0, 0, 5}, {0, 0, 6}};
  for (const auto& lc : refused) EXPECT_EQ(port_->Set(IOCTL_SERIAL_SET_LINE_CONTROL, lc), STATUS_INVALID_PARAMETER);
  EXPECT_EQ(port_->Set(IOCTL_SERIAL_SET_LINE_CONTROL, SERIAL_LINE_CONTROL{2, 1, 7}), STATUS_SUCCESS);
}

TEST_F(ControlTest, SettingRefusedByTheDeviceIsNotKept) {
  OpenPort({{"EndPointCaps", 1}});  // variant 1 knows 9600 to 115200 only
  // Here the driver itself turns the rate down. Further on the device fails the command, and in
  // both cases the earlier setting must still be reported.
  EXPECT_EQ(port_->Set(IOCTL_SERIAL_SET_BAUD_RATE, std::uint32_t{600}), STATUS_INVALID_PARAMETER);
  std::uint32_t rate = 0;
  port_->Get(IOCTL_SERIAL_GET_BAUD_RATE, &rate);
  EXPECT_EQ(rate, 115200u);
  sim_->FailNextCommand(STATUS_UNSUCCESSFUL);
  EXPECT_EQ(port_->Set(IOCTL_SERIAL_SET_LINE_CONTROL, SERIAL_LINE_CONTROL{2, 0, 8}), STATUS_UNSUCCESSFUL);
  SERIAL_LINE_CONTROL lc{};
  port_->Get(IOCTL_SERIAL_GET_LINE_CONTROL, &lc);
  // The failed request asked for two stop bits (2); 0 shows that one stop bit is still in force.
  EXPECT_EQ(lc.StopBits, 0);
}

TEST_F(ControlTest, LineSettingsCommandsOfEachVariant) {
  struct Case {
    std::uint32_t variant;
    std::uint32_t converter;
    std::uint32_t baud;
    SERIAL_LINE_CONTROL lc;
    std::uint32_t controlHandShake, flowReplace;
    std::vector<Bytes> expected;  // the commands of the last setting
  };
  // Each command packs rate, format and flow control together, so setting the handshake sends the
  // rate and format again. In the variant 1 rows automatic reception alone leaves 0x04, and only
  // with automatic transmission too does it become 0x84. Variant 2 sends the output lines as a
  // second command, variant 3 adds {4, 0, 0} unless it is a converter, and variant 0 accepts the
  // settings without sending anything.
  const Case cases[] = {
      {1, 0, 19200, {0, 2, 8}, 0, 0, {{0, 0x15}}},
      {1, 0, 115200, {2, 1, 7}, SERIAL_CTS_HANDSHAKE, SERIAL_RTS_HANDSHAKE, {{0, 0x6B}}},
      {1, 0, 9600, {0, 0, 8}, 0, SERIAL_AUTO_RECEIVE, {{0, 0x04}}},
      {1, 0, 9600, {0, 0, 8}, 0, SERIAL_AUTO_RECEIVE | SERIAL_AUTO_TRANSMIT, {{0, 0x84}}},
      {2, 0, 38400, {0, 0, 8}, SERIAL_CTS_HANDSHAKE, SERIAL_RTS_HANDSHAKE, {{0, 0x46}, {1, 0x03}}},
      {3, 0, 38400, {0, 0, 8}, 0, 0, {{0, 6, 0x01}, {4, 0, 0}}},
      {3, 1, 38400, {0, 0, 8}, 0, 0, {{0, 6, 0x01}}},
      {3, 0, 57600, {0, 0, 8}, 0, SERIAL_AUTO_RECEIVE, {{0, 0, 0x21}, {4, 0, 0}}},
      {0, 0, 4800, {0, 0, 8}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "variant " << c.variant << " baud " << c.baud);
    // NoBaudCheck is needed for the 57600 row, which the ordinary rate check would refuse.
    OpenPort({{"EndPointCaps", c.variant}, {"UsbComConverter", c.converter}, {"NoBaudCheck", 1}});
    SERIAL_HANDFLOW hf{c.controlHandShake, c.flowReplace, 100, 100};
    ASSERT_EQ(port_->Set(IOCTL_SERIAL_SET_BAUD_RATE, c.baud), STATUS_SUCCESS);
    ASSERT_EQ(port_->Set(IOCTL_SERIAL_SET_LINE_CONTROL, c.lc), STATUS_SUCCESS);
    // Rate and line control have sent commands of their own; clearing here leaves those of the
    // handshake setting for the comparison.
    sim_->ClearLog();
    ASSERT_EQ(port_->Set(IOCTL_SERIAL_SET_HANDFLOW, hf), STATUS_SUCCESS);
    EXPECT_EQ(sim_->Commands(), c.expected);
    port_->Close();
    Remove();
    CheckClean();
  }
}

TEST_F(ControlTest, Variant1RefusesRatesItCannotCarry) {
  OpenPort({{"EndPointCaps", 1}});
  sim_->ClearLog();
  EXPECT_EQ(port_->Set(IOCTL_SERIAL_SET_BAUD_RATE, std::uint32_t{4800}), STATUS_INVALID_PARAMETER);
  // The rate is refused before anything is sent, so the device never sees a setting that it cannot
  // express.
  EXPECT_TRUE(sim_->Commands().empty());
}

TEST_F(ControlTest, OutputLinesAndHandshakeChecks) {
  OpenPort({{"EndPointCaps", 2}});
  EXPECT_EQ(port_->Ioctl(IOCTL_SERIAL_CLR_DTR), STATUS_SUCCESS);
  EXPECT_EQ(port_->Ioctl(IOCTL_SERIAL_SET_BREAK_ON), STATUS_SUCCESS);
  // The second byte holds the lines that are on: 0x01 is RTS, left after DTR was cleared, and
  // break adds 0x04 to make 0x05.
  EXPECT_EQ(sim_->Commands(), (std::vector<Bytes>{{1, 0x01}, {1, 0x05}}));
  std::uint32_t lines = 0;
  ASSERT_EQ(port_->Get(IOCTL_SERIAL_GET_DTRRTS, &lines), STATUS_SUCCESS);
  EXPECT_EQ(lines, SERIAL_RTS_STATE);
  // The modem control value replaces both lines together: naming DTR alone also turns RTS off.
  ASSERT_EQ(port_->Set(IOCTL_SERIAL_SET_MODEM_CONTROL, std::uint32_t{SERIAL_MCR_DTR}), STATUS_SUCCESS);
  ASSERT_EQ(port_->Get(IOCTL_SERIAL_GET_MODEM_CONTROL, &lines), STATUS_SUCCESS);
  EXPECT_EQ(lines, SERIAL_MCR_DTR);

  // Once the handshake owns DTR and RTS, the application may not set them by hand, and both
  // requests are refused.
  SERIAL_HANDFLOW hf{SERIAL_DTR_HANDSHAKE, SERIAL_RTS_HANDSHAKE, 100, 100};
  ASSERT_EQ(port_->Set(IOCTL_SERIAL_SET_HANDFLOW, hf), STATUS_SUCCESS);
  EXPECT_EQ(port_->Ioctl(IOCTL_SERIAL_SET_DTR), STATUS_INVALID_PARAMETER);
  EXPECT_EQ(port_->Ioctl(IOCTL_SERIAL_SET_RTS), STATUS_INVALID_PARAMETER);
  // 0x80 is not a valid handshake bit. The next case fails for another reason: a limit of 5000 is
  // more than the 4096-byte ring can hold.
  SERIAL_HANDFLOW bad{0x80, 0, 100, 100};
  EXPECT_EQ(port_->Set(IOCTL_SERIAL_SET_HANDFLOW, bad), STATUS_INVALID_PARAMETER);
  SERIAL_HANDFLOW tooBig{0, 0, 5000, 100};
  EXPECT_EQ(port_->Set(IOCTL_SERIAL_SET_HANDFLOW, tooBig), STATUS_INVALID_PARAMETER);
}

TEST_F(ControlTest, QueueSizesTimeOutsAndOtherRequests) {
  OpenPort();
  ASSERT_TRUE(port_->SetupComm(32767, 32767));
  // A smaller request succeeds but does not shrink the receive ring, which stays at 32767, while
  // the transmit queue size follows the request down to 16.
  ASSERT_TRUE(port_->SetupComm(16, 16));
  SERIAL_COMMPROP props{};
  ASSERT_EQ(port_->Get(IOCTL_SERIAL_GET_PROPERTIES, &props), STATUS_SUCCESS);
  EXPECT_EQ(props.CurrentRxQueue, 32767u);
  EXPECT_EQ(props.CurrentTxQueue, 16u);
  EXPECT_EQ(props.SettableBaud, 0x00026B60u);
  EXPECT_EQ(Ext()->ReceiveRing.Size, 32767u);

  EXPECT_EQ(port_->Set(IOCTL_SERIAL_SET_TIMEOUTS, SERIAL_TIMEOUTS{0xFFFFFFFFu, 0xFFFFFFFFu, 500, 0, 0}),
            STATUS_SUCCESS);
  EXPECT_EQ(Ext()->ReadMode, 2);
  // The largest value in all three read fields is not a valid combination. The refusal must leave
  // the earlier time-outs and read mode 2 untouched.
  EXPECT_EQ(port_->Set(IOCTL_SERIAL_SET_TIMEOUTS, SERIAL_TIMEOUTS{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0}),
            STATUS_INVALID_PARAMETER);
  EXPECT_EQ(Ext()->ReadMode, 2);

  EXPECT_EQ(port_->Ioctl(IOCTL_SERIAL_XOFF_COUNTER), STATUS_SUCCESS);
  EXPECT_EQ(port_->Ioctl(IOCTL_SERIAL_SET_FIFO_CONTROL), STATUS_SUCCESS);
  EXPECT_EQ(port_->Ioctl(IOCTL_SERIAL_GET_COMMCONFIG, {}, 64), STATUS_INVALID_DEVICE_REQUEST);
  EXPECT_EQ(port_->Ioctl(IOCTL_SERIAL_SET_BAUD_RATE, {0, 1}), STATUS_INVALID_PARAMETER);  // short buffer
  // Starting from 1 shows that the 0 below was written by the driver and is not left over.
  std::uint32_t size = 1;
  ASSERT_EQ(port_->Get(IOCTL_SERIAL_CONFIG_SIZE, &size), STATUS_SUCCESS);
  EXPECT_EQ(size, 0u);

  sim_->ClearLog();
  EXPECT_EQ(port_->Ioctl(0x1B0320), STATUS_SUCCESS);  // private: reset the in pipe
  EXPECT_EQ(port_->Ioctl(0x1B0324), STATUS_SUCCESS);  // private: reset the out pipe
  EXPECT_EQ(sim_->Log(), (std::vector<std::string>{"RESET PIPE01", "RESET PIPE00"}));

  // Bytes are counted when they arrive from the device: no read takes these five, yet the
  // statistics show them.
  sim_->Inject("12345");
  SERIALPERF_STATS stats{};
  ASSERT_EQ(port_->Get(IOCTL_SERIAL_GET_STATS, &stats), STATUS_SUCCESS);
  EXPECT_EQ(stats.ReceivedCount, 5u);
  EXPECT_EQ(port_->Ioctl(IOCTL_SERIAL_CLEAR_STATS), STATUS_SUCCESS);
  ASSERT_EQ(port_->Get(IOCTL_SERIAL_GET_STATS, &stats), STATUS_SUCCESS);
  EXPECT_EQ(stats.ReceivedCount, 0u);
}

TEST_F(ControlTest, ImmediateCharacterOneAtATime) {
  OpenPort();
  // Holding transfers keeps the first character on its way, so that the second request meets a
  // busy slot.
  sim_->HoldTransfers(true);
  auto first = port_->Send(IRP_MJ_DEVICE_CONTROL, IOCTL_SERIAL_IMMEDIATE_CHAR, {'!'}, 0);
  EXPECT_EQ(first->returned, STATUS_PENDING);
  EXPECT_EQ(port_->Ioctl(IOCTL_SERIAL_IMMEDIATE_CHAR, {'?'}), STATUS_INVALID_PARAMETER);
  SERIAL_STATUS st{};
  port_->ClearCommError(&st);
  // The waiting character counts as one byte of output and is reported separately as well.
  EXPECT_EQ(st.AmountInOutQueue, 1u);
  EXPECT_EQ(st.WaitForImmediate, 1);
  // Mask and wait must be in place before the transfer is released, since its completion is what
  // raises the event.
  ASSERT_TRUE(port_->SetCommMask(SERIAL_EV_TXEMPTY));
  auto wait = port_->WaitCommEvent();
  sim_->ReleaseHeld();
  ASSERT_TRUE(first->Done());
  EXPECT_EQ(first->Status(), STATUS_SUCCESS);
  EXPECT_EQ(sim_->Written(), Bytes{'!'});
  ASSERT_TRUE(wait->Done());
  EXPECT_EQ(wait->Word(), SERIAL_EV_TXEMPTY);
}

TEST_F(ControlTest, WaitOnMaskRules) {
  OpenPort();
  // An event before the wait ends it at once.
  ASSERT_TRUE(port_->SetCommMask(SERIAL_EV_RXCHAR));
  sim_->Inject("a");
  auto at_once = port_->WaitCommEvent();
  ASSERT_TRUE(at_once->Done());
  EXPECT_EQ(at_once->Word(), SERIAL_EV_RXCHAR);

  // A pending wait ends with 0 when the mask changes; pending events stay.
  auto waiting = port_->WaitCommEvent();
  EXPECT_FALSE(waiting->Done());
  // One wait at a time: the second is refused and the first goes on waiting.
  auto second = port_->WaitCommEvent();
  EXPECT_EQ(second->Status(), STATUS_INVALID_PARAMETER);
  // CTS is not in the mask at this point, so the wait stays, but the event is recorded all the
  // same. That is why the wait made after the mask changes to CTS ends at once.
  sim_->SetStatusByte(0x06);  // CTS drops
  Advance(20);
  EXPECT_FALSE(waiting->Done());
  ASSERT_TRUE(port_->SetCommMask(SERIAL_EV_CTS));
  ASSERT_TRUE(waiting->Done());
  EXPECT_EQ(waiting->Status(), STATUS_SUCCESS);
  EXPECT_EQ(waiting->Word(), 0u);
  auto cts = port_->WaitCommEvent();
  ASSERT_TRUE(cts->Done());
  EXPECT_EQ(cts->Word(), SERIAL_EV_CTS);

  // The event mask is four bytes long, so an output buffer of two is refused before any wait
  // begins.
  auto shortBuffer = port_->Send(IRP_MJ_DEVICE_CONTROL, IOCTL_SERIAL_WAIT_ON_MASK, {}, 2);
  EXPECT_EQ(shortBuffer->Status(), STATUS_INVALID_PARAMETER);

  // EV_ERR alone is never raised: only a new mask, a cancel or cleanup end it.
  ASSERT_TRUE(port_->SetCommMask(SERIAL_EV_ERR));
  auto never = port_->WaitCommEvent();
  sim_->Inject("bcd");
  Advance(100);
  EXPECT_FALSE(never->Done());
  // Cleanup has to cancel the wait; without that a request with no event to end it would outlive
  // its handle.
  port_->Cleanup();
  ASSERT_TRUE(never->Done());
  EXPECT_EQ(never->Status(), STATUS_CANCELLED);
}

TEST_F(ControlTest, LineStatusChangesRaiseOnlyTheEventsAskedFor) {
  OpenPort();  // the machine reports 0x07: CTS, DSR and DCD
  ASSERT_TRUE(port_->SetCommMask(SERIAL_EV_DSR | SERIAL_EV_CTS));
  auto wait = port_->WaitCommEvent();
  // 0x07 less 0x02 is 0x05: DSR is gone while CTS and DCD stay, and the wait reports DSR alone
  // although CTS was asked for too.
  sim_->SetStatusByte(0x05);  // DSR drops
  // 20 ms leave time for the next status read to pick up the new byte.
  Advance(20);
  std::uint32_t modem = 0;
  ASSERT_EQ(port_->Get(IOCTL_SERIAL_GET_MODEMSTATUS, &modem), STATUS_SUCCESS);
  EXPECT_EQ(modem, SERIAL_CTS_STATE | SERIAL_DCD_STATE);
  ASSERT_TRUE(wait->Done());
  EXPECT_EQ(wait->Word(), SERIAL_EV_DSR);

  auto quiet = port_->WaitCommEvent();
  Advance(100);  // the same byte again and again raises nothing
  EXPECT_FALSE(quiet->Done());
  // DSR coming back raises the event just as its loss did: what counts is the change, not the
  // level.
  sim_->SetStatusByte(0x07);
  Advance(20);
  ASSERT_TRUE(quiet->Done());
  EXPECT_EQ(quiet->Word(), SERIAL_EV_DSR);

  ASSERT_TRUE(port_->SetCommMask(SERIAL_EV_RING));
  auto ring = port_->WaitCommEvent();
  // 0x0F adds the ring bit, 0x08, to the three lines already on.
  sim_->SetStatusByte(0x0F);
  Advance(20);
  ASSERT_TRUE(ring->Done());
  EXPECT_EQ(ring->Word(), SERIAL_EV_RING);
}

TEST_F(ControlTest, EightyPercentFullRaisesItsEvent) {
  OpenPort();
  ASSERT_TRUE(port_->SetCommMask(SERIAL_EV_RX80FULL));
  auto wait = port_->WaitCommEvent();
  // 3200 x 100 / 4096 is 78, below the mark, so the wait must still be pending after this.
  sim_->Inject(std::string(3200, 'x'));
  EXPECT_FALSE(wait->Done());
  sim_->Inject(std::string(77, 'y'));  // 3277 x 100 / 4096 = 80
  ASSERT_TRUE(wait->Done());
  EXPECT_EQ(wait->Word(), SERIAL_EV_RX80FULL);
}

}  // namespace
}  // namespace sq5::test
