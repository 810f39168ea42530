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
-- vendor, category, instrument or effect, audio inputs and outputs. Ardour lists plug-ins only with a session
-- open: an empty one is made in DIR.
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

-- generator DIR NAME FORMAT: a session at 48 kHz whose timecode format is FORMAT, with the
-- generator on an instrument track "Generator".
function commands.generator (dir, name, format)
	if not create_session (dir, name, sample_rate) then fail ("no session made in " .. dir) end
	Session:cfg ():set_timecode_format (timecode_formats[format] or fail ("no timecode format " .. tostring (format)))
	local midi = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
	local stereo = ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2)
	local tracks = Session:new_midi_track (midi, stereo, true, plugin_named ("MirelkaTimecode"), nil, nil, 1, "Generator",
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
	if tracks:size () ~= 1 then fail ("no instrument track made") end
	print ("session", dir, name, "timecode", format)
	save ()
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
