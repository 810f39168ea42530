/*
 * Runs a render on the calling thread while a second thread collects datagrams, and returns both
 * results together so that packet times can be held against the render's start.
 */
#pragma once

#include "Renderer.h"
#include "support/LoopbackReceiver.h"

#include <atomic>
#include <thread>
#include <vector>

/** A render played while a receiver takes the Art-Net it sends, until the render ends. */
struct ReceivedRender
{
    /* Takes whatever type Renderer::render returns, without calling it; callers test has_value()
       before use. */
    decltype (Renderer::render (std::declval<juce::AudioPluginInstance&>(), Renderer::Options {}, std::declval<juce::String&>())) audio;
    juce::String error;
    Renderer::RunReport report;
    std::vector<LoopbackReceiver::Datagram> packets;
};

inline ReceivedRender renderReceiving (juce::AudioPluginInstance& instance, const Renderer::Options& options, LoopbackReceiver& receiver)
{
    ReceivedRender received;
    std::atomic<bool> renderEnded { false };
    std::thread receiving ([&]
                           { received.packets = receiver.receiveUntilFinished ([&]
                                                                               { return renderEnded.load(); }); });

    received.audio = Renderer::render (instance, options, received.error, &received.report);
    /* Set after a failed render too: this flag is how the receiving thread learns that it can
       finish. */
    renderEnded = true;
    /* The receiving thread writes packets and this one the other members, so packets may be read
       only after the join. */
    receiving.join();
    return received;
}
