// A simulated converter on a pseudo-terminal reached as COM port 7, with a record connected to it.
#pragma once

#include <gtest/gtest.h>

#include "converters/Spojeni.h"
#include "data/Dekl.h"
#include "link/Popis.h"
#include "link/Txxx730.h"
#include "platform/PortMap.h"
#include "sim/PtySim.h"

class SimFixture : public ::testing::Test {
  protected:
    static constexpr unsigned kPort = 7;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(sim.Start(&error)) << error;
        platform::SetComDevice(kPort, sim.SlavePath());
        Dekl::SetDefaults(&dat);
    }
    void TearDown() override {
        Spojeni::Odpoj(&dat);
        platform::ClearComDevices();
    }
    // Connects as the connection dialog does; false with the status text on failure.
    bool Connect(std::uint32_t address = 0, std::uint32_t timeout = 100,
                 std::uint32_t repetitions = 0, std::uint8_t typ = 0) {
        Linka::TSeriovy port;
        port.port = kPort;
        const Linka::TRozhrani r = typ == Txxx730::MCOM ? Linka::TRozhrani(Linka::TMcom{port})
                                                        : Linka::TRozhrani(Linka::TCom{port});
        const Spojeni::TVysledek v =
            Spojeni::Pripoj(&dat, Linka::TPopis{r, 115200, timeout, repetitions}, address);
        status = v.text;
        return v.ok;
    }
    template <class F>
    decltype(auto) Sim(F&& f) {
        return sim.With(std::forward<F>(f));
    }

    sim::PtySim sim;
    Dekl::TData dat;
    QString status;
};
