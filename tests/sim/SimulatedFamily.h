#ifndef SIMULATEDFAMILY_H
#define SIMULATEDFAMILY_H

// Gives a simulated receiver its state: State (deriving from SimIdentity, and from what Base
// works on when Base is a protocol shared by several families) is held here and reached by the
// base through familyState(); tests read a copy and change it under the receiver's lock.

#include <functional>

template <class Base, class State>
class SimulatedFamily : public Base {
public:
    State snapshot() const {
        auto lock = this->lockState();
        return state;
    }

    void update(const std::function<void(State&)>& change) {
        auto lock = this->lockState();
        change(state);
    }

protected:
    template <class Config>
    explicit SimulatedFamily(const Config& config) : Base(config) {
        this->initState();
    }

    State& familyState() override { return state; }
    const State& familyState() const override { return state; }

    State state;
};

#endif
