-- Drives a headless Ardour (ardour7-lua, on its "None (Dummy)" backend) for the project's
-- host tests: makes the sessions the cases play, rolls them in real time, and lists what
-- Ardour found of the plug-ins. Called by scripts/test-hosts.sh as
--   ardour7-lua ardour.lua COMMAND ARGUMENTS...
-- with the commands below; each prints what it did, and fails with a message otherwise.

local sample_rate = 48000

local function fail (message)
	print ("FAILED: " .. message)
	os.exit (1)
end

local function plugin_named (name)
	for plugin in ARDOUR.LuaAPI.list_plugins ():iter () do
		if plugin.type == ARDOUR.PluginType.VST3 and plugin.name == name then
			return plugin
		end
	end
	fail ("Ardour lists no VST3 plug-in named " .. name)
end

local timecode_formats = {
	["24"] = Timecode.TimecodeFormat.TC24,
	["25"] = Timecode.TimecodeFormat.TC25,
	["29.97df"] = Timecode.TimecodeFormat.TC2997DF,
	["30"] = Timecode.TimecodeFormat.TC30,
}

local function save ()
	Session:save_state ("", false, false, false, false, false)
end

local commands = {}

-- list DIR: each VST3 plug-in Ardour found, a line each, its fields apart by tabs: name,
-- vendor, category, instrument or effect, audio inputs and outputs. Ardour lists plug-ins
-- only with a session open (without one it crashes): an empty one is made in DIR.
function commands.list (dir)
	if not create_session (dir, "list", sample_rate) then fail ("no session made in " .. dir) end
	for plugin in ARDOUR.LuaAPI.list_plugins ():iter () do
		if plugin.type == ARDOUR.PluginType.VST3 then
			print (string.format ("plugin\t%s\t%s\t%s\t%s\t%d in\t%d out", plugin.name, plugin.creator, plugin.category,
				plugin:is_instrument () and "instrument" or "effect", plugin.n_inputs:n_audio (), plugin.n_outputs:n_audio ()))
		end
	end
	close_session ()
end

-- generator DIR NAME FORMAT [recorder|reader]: a session at 48 kHz whose timecode format is
-- FORMAT, with the generator on an instrument track "Generator". With "recorder", an audio
-- track "Recorder" takes the generator's LTC in, to record it; with "reader", the reader
-- on an audio track "Reader" listens to the generator's LTC, which then reaches the master
-- bus through the reader alone.
function commands.generator (dir, name, format, listener)
	if not create_session (dir, name, sample_rate) then fail ("no session made in " .. dir) end
	Session:cfg ():set_timecode_format (timecode_formats[format] or fail ("no timecode format " .. tostring (format)))
	Session:cfg ():set_native_file_header_format (ARDOUR.HeaderFormat.WAVE)
	local midi = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
	local stereo = ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2)
	local tracks = Session:new_midi_track (midi, stereo, true, plugin_named ("MirelkaTimecode"), nil, nil, 1, "Generator",
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
	if tracks:size () ~= 1 then fail ("no instrument track made") end
	local generator = tracks:front ()

	if listener == "recorder" or listener == "reader" then
		local track = Session:new_audio_track (1, 2, nil, 1, listener == "reader" and "Reader" or "Recorder",
			ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
		if listener == "reader" then
			local reader = ARDOUR.LuaAPI.new_plugin (Session, plugin_named ("MirelkaTimecode Reader").unique_id, ARDOUR.PluginType.VST3, "")
			if reader:isnil () then fail ("no reader made") end
			track:add_processor_by_index (reader, 0, nil, true)
			-- The reader hears its input whether or not the track records or plays, and
			-- the master bus hears the generator only through it.
			track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
			generator:output ():disconnect_all (nil)
		end

		track:input ():disconnect_all (nil)
		if track:input ():audio (0):connect (generator:output ():audio (0):name ()) ~= 0 then fail ("the LTC does not reach " .. track:name ()) end
	end

	print ("session", dir, name, "timecode", format, listener or "")
	-- Controls marked real-time change in the next process cycle: saved after it.
	sleep (0.2)
	save ()
	close_session ()
end

local function samples_at (seconds)
	return math.floor (seconds * sample_rate + 0.5)
end

-- roll DIR NAME FROM SECONDS [AT TO]: opens the session and rolls it in real time from FROM
-- (timeline seconds) for SECONDS, recording on "Recorder" where there is one; with AT and
-- TO, locates to TO while rolling, AT seconds after the start, and records on from there.
-- Then stops, waits a second with the transport stopped, and saves.
function commands.roll (dir, name, from, seconds, at, to)
	if not load_session (dir, name) then fail ("session " .. dir .. " does not open") end
	local recorder = Session:route_by_name ("Recorder")
	local recording = not recorder:isnil ()
	local record = function ()
		if recording then
			recorder:to_track ():rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
			Session:maybe_enable_record (false)
		end
	end

	Session:request_locate (samples_at (tonumber (from)), false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
	sleep (0.5)
	record ()
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	local rolled = 0
	if at then
		sleep (tonumber (at))
		rolled = tonumber (at)
		Session:request_locate (samples_at (tonumber (to)), false, ARDOUR.LocateTransportDisposition.MustRoll, ARDOUR.TransportRequestSource.TRS_UI)
		-- A locate ends Ardour's recording: it records again from the new place.
		sleep (0.2)
		record ()
	end
	sleep (tonumber (seconds) - rolled)
	print ("rolled to", Session:transport_sample ())
	print ("block size", Session:get_block_size ())
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	sleep (1)
	print ("stopped at", Session:transport_sample ())
	save ()
	close_session ()
end

-- varispeed DIR NAME FROM SECONDS SPEED: opens the session and rolls it in real time from
-- FROM (timeline seconds) for SECONDS at SPEED times the normal speed, as Ardour's varispeed
-- and shuttle move it; "backward" before the number plays backward (a leading minus would
-- be taken for an option of Ardour's). Then stops, waits a second and closes it unsaved.
function commands.varispeed (dir, name, from, seconds, speed)
	local backward = speed:match ("^backward(.*)")
	speed = backward and -tonumber (backward) or tonumber (speed)
	if not speed then fail ("no speed") end
	if not load_session (dir, name) then fail ("session " .. dir .. " does not open") end
	Session:request_locate (samples_at (tonumber (from)), false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
	sleep (0.5)
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	Session:request_transport_speed (speed, ARDOUR.TransportRequestSource.TRS_UI)
	sleep (1)
	local second = Session:transport_sample ()
	sleep (1)
	print ("moved in a second", Session:transport_sample () - second)
	sleep (tonumber (seconds) - 2)
	print ("rolled to", Session:transport_sample ())
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	sleep (1)
	print ("stopped at", Session:transport_sample ())
	close_session ()
end

-- resave DIR NAME: opens the session and saves it again, as a user who opens a show and
-- saves it does.
function commands.resave (dir, name)
	if not load_session (dir, name) then fail ("session " .. dir .. " does not open") end
	save ()
	close_session ()
end

local command = commands[arg[1] or ""] or fail ("no command " .. tostring (arg[1]))
command (table.unpack (arg, 2))
