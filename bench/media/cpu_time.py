"""CPU time of a whole command, for the scripts that set a decoder beside
ffmpeg's command line."""
import resource
import statistics
import subprocess


def cpu_ms(cmd, runs):
    """Median CPU time (user + system, milliseconds) of a command."""
    times = []
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        times.append(1000 * (after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime))
    return statistics.median(times)
