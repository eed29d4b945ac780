"""Refused calls, their codes and texts, and the life cycle of a session:
Dev3 through a real host process, a second holder in a second process."""

import gc
import textwrap

import pytest

import hsdig

DEVICE = "Dev3"

INVALID_CHANNEL = -1074114559  # 0xBFFA5001
ATTRIBUTE_ACCESS = -1074114551  # 0xBFFA5009
RESOURCE_RESERVED = -1074118610  # 0xBFFA402E
INVALID_SESSION_HANDLE = -1074130544  # 0xBFFA1190
UNKNOWN_RESOURCE_NAME = -1074134944  # 0xBFFA0060

CHANNEL_TEXT = {
    "en": "The channel name or channel list is not valid for this instrument.",
    "fr": "Le nom de voie ou la liste de voies n'est pas valide pour cet instrument.",
}
RESERVED_TEXT = {
    "en": "The resource is reserved by another process, or the session does not have the "
          "privilege that this operation needs.",
    "fr": "La ressource est réservée par un autre processus, ou la session ne dispose pas du "
          "privilège nécessaire à cette opération.",
    "de": "Die Ressource ist von einem anderen Prozess reserviert, oder die Sitzung hat nicht die "
          "Berechtigung, die dieser Vorgang erfordert.",
    "jp": "リソースが別のプロセスによって予約されているか、この操作に必要な権限がセッションにありません。",
}

# Opens Dev3 in another process and prints the status of the open.
SECOND_HOLDER = textwrap.dedent("""
    import hsdig
    try:
        with hsdig.Session("Dev3", language="en"):
            print("opened")
    except hsdig.Error as error:
        print(error.code)
        print(error.text)
""")


class TestRefusedCalls:
    def test_an_unknown_channel(self, session):
        with pytest.raises(hsdig.Error) as raised:
            session.configure_vertical("9", 1.0)
        error = raised.value
        assert error.code == INVALID_CHANNEL
        assert CHANNEL_TEXT["en"] in error.text
        # The driver's own description follows: which channel, which model.
        assert 'Channel "9"' in error.text and "HSD-1" in error.text
        assert error.name == "ERROR_INVALID_CHANNEL"
        assert error.function == "hsdigRemote_ConfigureVertical"
        assert str(error).startswith(
            "hsdigRemote_ConfigureVertical: 0xBFFA5001 ERROR_INVALID_CHANNEL: ")
        assert isinstance(error, Exception)

    @pytest.mark.parametrize("language", ["en", "fr", "de", "jp"])
    def test_a_refused_open_in_its_language(self, language):
        # The second open of the held device is refused by this process's
        # library, which has taken the open's language by then.
        with hsdig.Session(DEVICE, language="en"):
            with pytest.raises(hsdig.Error) as raised:
                hsdig.Session(DEVICE, language=language)
        assert raised.value.code == RESOURCE_RESERVED
        assert RESERVED_TEXT[language] in raised.value.text

    def test_a_driver_error_in_the_sessions_language(self):
        with hsdig.Session(DEVICE, language="fr") as session:
            with pytest.raises(hsdig.Error) as raised:
                session.configure_vertical("9", 1.0)
            assert CHANNEL_TEXT["fr"] in hsdig.error_message(INVALID_CHANNEL, session.vi)
        assert raised.value.code == INVALID_CHANNEL
        assert CHANNEL_TEXT["fr"] in raised.value.text

    def test_each_failure_reports_its_own_text(self, session):
        with pytest.raises(hsdig.Error) as first:
            session.configure_vertical("9", 1.0)
        # A read-only attribute: the driver's own code, not the one before.
        with pytest.raises(hsdig.Error) as second:
            session.set_attribute(hsdig.ATTR_ACQUISITION_COUNT, 5)
        assert first.value.code == INVALID_CHANNEL
        assert second.value.code == ATTRIBUTE_ACCESS
        assert CHANNEL_TEXT["en"] not in second.value.text
        assert "read-only" in second.value.text
        # The session still works after both.
        session.configure_vertical("0", 1.0)
        assert session.last_status == 0

    def test_the_text_of_any_code(self, session):
        assert hsdig.error_message(INVALID_CHANNEL, session.vi) == CHANNEL_TEXT["en"]
        assert RESERVED_TEXT["en"] in hsdig.error_message(RESOURCE_RESERVED, session.vi)

    def test_a_missing_resource(self):
        # The English text whatever an earlier open chose: this open names it.
        with pytest.raises(hsdig.Error) as raised:
            hsdig.Session("NoSuchDevice", language="en")
        assert raised.value.code == UNKNOWN_RESOURCE_NAME
        assert "not known to the system configuration" in raised.value.text
        assert raised.value.function == "hsdigRemote_InitWithOptions"


class TestLifeCycle:
    def test_a_held_device_is_refused_to_another_process(self, run_python):
        with hsdig.Session(DEVICE, language="en"):
            refused = run_python(SECOND_HOLDER)
        assert refused.returncode == 0, refused.stderr
        code, text = refused.stdout.splitlines()[:2]
        assert int(code) == RESOURCE_RESERVED
        assert "reserved by another process" in text
        # Released by the close: the other process opens it now.
        after = run_python(SECOND_HOLDER)
        assert after.stdout.splitlines() == ["opened"], after.stderr

    def test_a_with_block_that_raises_still_closes(self, run_python):
        with pytest.raises(RuntimeError, match="inside the block"):
            with hsdig.Session(DEVICE, language="en") as session:
                session.configure_vertical("0", 1.0)
                raise RuntimeError("inside the block")
        assert session.closed and session.vi == 0
        with pytest.raises(hsdig.Error) as raised:
            session.sample_rate()
        assert raised.value.code == INVALID_SESSION_HANDLE
        # The device is free at once, for another process and for this one.
        other = run_python(SECOND_HOLDER)
        assert other.stdout.splitlines() == ["opened"], other.stderr
        with hsdig.Session(DEVICE, language="en") as again:
            again.configure_vertical("0", 1.0)
            assert again.last_status == 0

    def test_close_twice(self):
        session = hsdig.Session(DEVICE, language="en")
        session.close()
        session.close()
        assert session.closed

    def test_a_forgotten_session_is_closed_when_collected(self, run_python):
        session = hsdig.Session(DEVICE, language="en")
        assert not session.closed
        del session
        gc.collect()
        other = run_python(SECOND_HOLDER)
        assert other.stdout.splitlines() == ["opened"], other.stderr

    def test_a_process_that_ends_with_a_session_open_frees_the_device(self, run_python):
        ended = run_python('import hsdig; s = hsdig.Session("Dev3"); print(s.vi > 0)')
        assert ended.stdout.splitlines() == ["True"], ended.stderr
        with hsdig.Session(DEVICE, language="en") as session:
            assert not session.closed
